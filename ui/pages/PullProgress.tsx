import { useEffect, useState } from "react";

export interface ImagePullProgress {
  imageName: string;
  id?: string;
  error?: string;
  errorDetail?: { code?: number; message?: string };
  status?: string;
  progress?: string;
  progressDetail?: { current?: number; total?: number };
}

declare global {
  interface Window {
    handleDockerPullingLogs?: ((item: ImagePullProgress | string) => void) | null;
  }
}

// The progress of the image pull in flight, layer by layer.
export function PullProgress() {
  const [layers, setLayers] = useState<Record<string, string>>({});
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    window.handleDockerPullingLogs = (item) => {
      if (typeof item === "string") {
        setFailure(item);
        return;
      }
      const key = item.id ?? item.imageName;
      setLayers((old) => ({ ...old, [key]: `${item.status ?? ""} ${item.progress ?? ""}`.trim() }));
    };
    return () => {
      delete window.handleDockerPullingLogs;
    };
  }, []);

  return (
    <section data-testid="pull-progress">
      {failure && <p>{failure}</p>}
      {Object.entries(layers).map(([id, text]) => (
        <p key={id}>
          {id}: {text}
        </p>
      ))}
    </section>
  );
}
