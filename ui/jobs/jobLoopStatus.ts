// The job loop's two statuses: the Docker engine's, from its ping, and the
// job socket's.
export type DockerStatus = "loading" | "ready" | "error";
export type CloudComputingStatus = "disconnected" | "connected" | "error";
