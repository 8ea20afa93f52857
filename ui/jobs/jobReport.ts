// An error of a container's own status line keeps the line's `error` field.
export class ContainerLineError extends Error {
  constructor(
    message: string,
    readonly error?: string,
  ) {
    super(message);
  }
}
