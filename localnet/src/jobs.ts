// Job orders as the network hands them out. The job runs the model's image;
// the image reads what to do from its environment (see job_script.ts).
import { randomBytes } from "node:crypto";
import { dockerName, type ModelSpec } from "./models.ts";

// "inline": prints its result; "file": writes /result/out.png and names it;
// "fail": reports an error and ends without a result; "unended": prints its
// result line without a line feed and goes on running; "interleaved": writes
// its result line in two parts with a line on standard error between them.
export const JOB_KINDS = ["inline", "file", "fail", "unended", "interleaved"] as const;
export type JobKind = (typeof JOB_KINDS)[number];

export type JobOrder = {
  id: string;
  orderId: string;
  reward: number;
  dockerConfig: { image: string; env?: string[] };
  payload: string;
  title: string;
  icon: string;
  estimateTime: { from: number; to: number };
  specs: { wifi: boolean; cpu: number; gpu: number; memory: number; downloadSize: number; chipManufacturer: string };
};

export type OrderOptions = {
  kind: JobKind;
  model: ModelSpec;
  registry: string;
  base: string;
  reward?: number;
  steps?: number;
  stepMs?: number;
  id?: string;
};

export function newJobId(): string {
  return "job-" + randomBytes(6).toString("hex");
}

export function makeOrder(options: OrderOptions): JobOrder {
  const id = options.id ?? newJobId();
  const payload = JSON.stringify({ jobId: id, prompt: `A lighthouse at dawn (${options.kind})` });
  const [low, high] = options.model.zeva;
  const reward = options.reward ?? Math.round((low + Math.random() * (high - low)) * 100) / 100;
  return {
    id,
    orderId: randomBytes(12).toString("hex"),
    reward,
    dockerConfig: {
      image: dockerName(options.registry, options.model),
      env: [
        `JOB_ID=${id}`,
        `JOB_MODE=${options.kind}`,
        `JOB_PAYLOAD=${payload}`,
        `JOB_STEPS=${options.steps ?? 5}`,
        `JOB_STEP_MS=${options.stepMs ?? 400}`,
      ],
    },
    payload,
    title: `${options.model.name} job`,
    icon: `${options.base}/assets/model-${options.model.id}.png`,
    estimateTime: { from: options.model.seconds[0], to: options.model.seconds[1] },
    specs: {
      wifi: false,
      cpu: 1,
      gpu: options.model.vram > 0 ? 1 : 0,
      memory: options.model.ram,
      downloadSize: 64,
      chipManufacturer: "any",
    },
  };
}
