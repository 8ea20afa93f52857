// One item of an image pull as the native side hands it to the page: the
// pulled reference as `imageName`, then the engine's own fields, each absent
// when the engine leaves it out.
export interface ImagePullProgress {
  imageName: string;
  id?: string;
  error?: string;
  errorDetail?: { code?: number; message?: string };
  status?: string;
  progress?: string;
  progressDetail?: { current?: number; total?: number };
}
