// Image references: a repository name and a tag. The tag is the text after
// the last colon that follows the last slash, so a registry address with a
// port ("127.0.0.1:5000/zeva/model:1.0") stays part of the name.

export interface ReferenceParts {
  name: string;
  // "latest" when the reference names no tag.
  tag: string;
  hasTag: boolean;
}

export function splitReference(reference: string): ReferenceParts {
  const named = reference.split("@")[0];
  const slash = named.lastIndexOf("/");
  const colon = named.lastIndexOf(":");
  if (colon > slash) return { name: named.slice(0, colon), tag: named.slice(colon + 1), hasTag: true };
  return { name: named, tag: "latest", hasTag: false };
}

export const referenceName = (reference: string) => splitReference(reference).name;

// The tag a local tag carries; a tag without one matches no tag.
export function tagPart(reference: string): string | null {
  const parts = splitReference(reference);
  return parts.hasTag ? parts.tag : null;
}
