// The model catalogue: what the network lists and which images the local
// registry holds for it.

export type ModelSpec = {
  id: string;
  name: string;
  repo: string;
  tag: string;
  // Tags pushed besides `tag`: older versions that tests install to see an
  // out-of-date model.
  olderTags: string[];
  type: string;
  description: string;
  topics: string;
  vram: number;
  ram: number;
  disk: number;
  cpu: string;
  listed: boolean;
  pushed: boolean;
  seconds: [number, number];
  zeva: [number, number];
};

export function modelSpecs(defaultModelId: string): ModelSpec[] {
  return [
    {
      id: defaultModelId,
      name: "Text Runner",
      repo: "zeva/text-runner",
      tag: "2.1.0",
      olderTags: [],
      type: "TEXT_GENERATION",
      description: "Answers short text prompts. Runs on any computer, no GPU needed.",
      topics: "text,popular",
      vram: 0,
      ram: 2048,
      disk: 512,
      cpu: "Any x86-64 processor",
      listed: true,
      pushed: true,
      seconds: [10, 30],
      zeva: [0.5, 1.5],
    },
    {
      id: "mdl-image-studio",
      name: "Image Studio",
      repo: "zeva/image-studio",
      tag: "1.4.0",
      olderTags: [],
      type: "IMAGE_GENERATION",
      description: "Draws pictures from prompts and uploads them as PNG files.",
      topics: "image,new",
      vram: 0,
      ram: 4096,
      disk: 1024,
      cpu: "4 cores or more",
      listed: true,
      pushed: true,
      seconds: [20, 60],
      zeva: [1, 3],
    },
    {
      id: "mdl-audio-clean",
      name: "Audio Clean",
      repo: "zeva/audio-clean",
      tag: "3.0.0",
      olderTags: ["2.0.0"],
      type: "AUDIO_ENHANCE",
      description: "Removes noise from recordings. Version 3 replaces version 2.",
      topics: "audio",
      vram: 0,
      ram: 2048,
      disk: 768,
      cpu: "Any x86-64 processor",
      listed: true,
      pushed: true,
      seconds: [15, 45],
      zeva: [0.8, 2],
    },
    {
      id: "mdl-legacy-upscaler",
      name: "Legacy Upscaler",
      repo: "zeva/legacy-upscaler",
      tag: "1.0.0",
      olderTags: [],
      type: "UPSCALE",
      description: "Enlarges pictures. Withdrawn by the network once a test says so.",
      topics: "image,hot",
      vram: 0,
      ram: 1024,
      disk: 256,
      cpu: "Any x86-64 processor",
      listed: true,
      pushed: true,
      seconds: [5, 20],
      zeva: [0.3, 0.9],
    },
    {
      id: "mdl-video-giant",
      name: "Video Giant",
      repo: "zeva/video-giant",
      tag: "1.0.0",
      olderTags: [],
      type: "VIDEO_GENERATION",
      description: "Makes long videos. Needs far more than an ordinary computer has.",
      topics: "video",
      vram: 196608,
      ram: 1048576,
      disk: 8388608,
      cpu: "64 cores or more",
      listed: true,
      pushed: true,
      seconds: [600, 1800],
      zeva: [20, 60],
    },
    {
      id: "mdl-speech-studio",
      name: "Speech Studio",
      repo: "zeva/speech-studio",
      tag: "0.9.0",
      olderTags: [],
      type: "SPEECH",
      description: "Turns text into speech. Coming soon.",
      topics: "audio,comingsoon",
      vram: 0,
      ram: 2048,
      disk: 512,
      cpu: "Any x86-64 processor",
      listed: true,
      pushed: false,
      seconds: [10, 30],
      zeva: [0.5, 1],
    },
  ];
}

// The 100 MiB model for the pull benchmark, made only when asked for.
export const BENCH_MODEL: ModelSpec = {
  id: "mdl-bench-pull",
  name: "Pull Benchmark",
  repo: "zeva/bench-pull",
  tag: "1.0.0",
  olderTags: [],
  type: "BENCHMARK",
  description: "A model of about 100 MiB for measuring pulls.",
  topics: "benchmark",
  vram: 0,
  ram: 512,
  disk: 512,
  cpu: "Any x86-64 processor",
  listed: true,
  pushed: true,
  seconds: [5, 10],
  zeva: [0.1, 0.2],
};

export function dockerName(registry: string, spec: ModelSpec, tag = spec.tag): string {
  return `${registry}/${spec.repo}:${tag}`;
}

// One item of the model list as the network sends it.
export function modelRecord(spec: ModelSpec, registry: string, base: string) {
  return {
    id: spec.id,
    name: spec.name,
    dockerName: dockerName(registry, spec),
    type: spec.type,
    description: spec.description,
    icon: `${base}/assets/model-${spec.id}.png`,
    topics: spec.topics,
    updatedAt: "2026-12-01T09:00:00.000Z",
    totalDownload: 1200 + spec.name.length * 731,
    estimate: {
      secondPerJob: { from: spec.seconds[0], to: spec.seconds[1] },
      zevaPerJob: { from: spec.zeva[0], to: spec.zeva[1] },
    },
    config: {
      gpu: { vram: { total: spec.vram } },
      ram: { total: spec.ram },
      disk: { total: spec.disk },
      cpu: { model: spec.cpu },
    },
  };
}
