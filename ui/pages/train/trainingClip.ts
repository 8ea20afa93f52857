// The training clip's one media element, kept for the life of the page.
//
// Where the web view paints video without the GPU, a pause or a teardown of
// a playing clip can lock the page's thread for good: the clip's decoding
// thread waits for that thread to paint its frame while that thread waits
// for the decoding thread to stop. A clip that has run to its end has no
// frame in flight, so the clip is never paused nor taken out of the
// document while it plays: to stop, it stops looping and runs out (it is
// four seconds long); to go on, it loops again and plays from where it is
// or from the start. Away from the train page it waits in a holder that is
// never drawn; moving it between the two in one step does not pause it.
//
// The media player does not read from the page's own app:// scheme, so the
// clip plays from an object address of the page (media-src allows blob:).
//
// Setting up the media player holds the page's thread for a while (longest
// on a first start, when the media framework looks through its plug-ins):
// the clip is made once the page that shows it has painted.

import { afterFirstPaint } from "../startup/afterFirstPaint";

const clipPath = "/assets/videos/training.mp4";
const clipType = "video/mp4";

let clip: Promise<HTMLVideoElement> | undefined;
let holder: HTMLDivElement | undefined;

function clipHolder(): HTMLDivElement {
  if (!holder) {
    holder = document.createElement("div");
    holder.hidden = true;
    document.body.append(holder);
  }
  return holder;
}

async function makeClip(): Promise<HTMLVideoElement> {
  await new Promise<void>((painted) => afterFirstPaint(painted));
  const answer = await fetch(clipPath);
  if (!answer.ok) throw new Error(`${clipPath}: ${answer.status}`);
  const bytes = await answer.blob();
  const video = document.createElement("video");
  video.dataset.testid = "training-video";
  video.className = "absolute max-w-none object-cover";
  // The clip's box reaches 216 px beyond its round window at each side and
  // 128 px above and below it, so the window shows its middle.
  Object.assign(video.style, { left: "-216px", top: "-128px", width: "688px", height: "512px" });
  video.muted = true;
  video.defaultMuted = true;
  video.loop = true;
  video.playsInline = true;
  video.disablePictureInPicture = true;
  const source = document.createElement("source");
  source.src = URL.createObjectURL(new Blob([bytes], { type: clipType }));
  source.type = clipType;
  video.append(source);
  return video;
}

export function trainingClip(): Promise<HTMLVideoElement> {
  clip ??= makeClip().catch((error: unknown) => {
    clip = undefined;
    throw error;
  });
  return clip;
}

// Plays the clip in a loop, from where it is or, once it has run out, from
// the start. A clip that ran out counts as ended, but in this web view not
// always as paused, and only until it loops again: it is played before it
// is told to loop, so that the play starts it over.
export function runClip(video: HTMLVideoElement) {
  if (video.paused || video.ended) video.play().catch(() => {});
  video.loop = true;
}

// Lets the clip run out instead of pausing it (see above).
export function windDownClip(video: HTMLVideoElement) {
  video.loop = false;
}

// Takes the clip out of view without pausing it; it winds down there.
export function putAwayClip(video: HTMLVideoElement) {
  windDownClip(video);
  clipHolder().append(video);
}
