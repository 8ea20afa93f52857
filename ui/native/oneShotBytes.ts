// Bytes that a native command hands over outside its answer: the answer is a
// one-shot address of the asset origin (a path when the page is on it), served
// once as a binary response.
// The body is read into one array of its announced size, so the page holds
// the bytes once, not the response's pieces and a joined copy besides.
export async function readOneShotBytes(path: string): Promise<Uint8Array> {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw `The native side's bytes could not be read (status ${response.status})`;
  const announced = Number(response.headers.get("Content-Length"));
  const reader = response.body?.getReader();
  if (!reader || !Number.isSafeInteger(announced) || announced < 0) {
    return new Uint8Array(await response.arrayBuffer());
  }
  const bytes = new Uint8Array(announced);
  let filled = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (filled + value.length > announced) throw "The native side sent more bytes than it announced";
    bytes.set(value, filled);
    filled += value.length;
  }
  if (filled !== announced) throw "The native side sent fewer bytes than it announced";
  return bytes;
}
