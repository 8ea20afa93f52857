// Runs `work` once the frame being prepared has been painted: the next
// animation frame comes before that paint, a task queued from it after.
export function afterFirstPaint(work: () => void): void {
  requestAnimationFrame(() => setTimeout(work, 0));
}
