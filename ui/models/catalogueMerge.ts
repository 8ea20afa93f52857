// Joins the network's model list with the local images and the catalogue as
// it stands, into the next catalogue.
import type { NetworkModel } from "../api/configModels";
import type { ImageSummary } from "../native/commands";
import type { ModelRecord } from "./modelRecord";
import { splitReference, tagPart } from "./reference";

interface LocalTag {
  reference: string;
  name: string;
  tag: string | null;
}

// Every local image under each repository name that one of its tags
// carries, in the listing's order.
function imagesByName(images: ImageSummary[]): Map<string, { image: ImageSummary; tags: LocalTag[] }[]> {
  const byName = new Map<string, { image: ImageSummary; tags: LocalTag[] }[]>();
  for (const image of images) {
    const tags = (Array.isArray(image.RepoTags) ? image.RepoTags : [])
      .filter((t): t is string => typeof t === "string")
      .map((reference) => ({ reference, name: splitReference(reference).name, tag: tagPart(reference) }));
    const entry = { image, tags };
    for (const name of new Set(tags.map((t) => t.name))) {
      const list = byName.get(name);
      if (list) list.push(entry);
      else byName.set(name, [entry]);
    }
  }
  return byName;
}

function mergeListed(model: NetworkModel, group: { image: ImageSummary; tags: LocalTag[] }[], stored?: ModelRecord): ModelRecord {
  const { name, tag } = splitReference(model.dockerName);
  const installed = group.length > 0;
  const exact = group.find((g) => g.tags.some((t) => t.reference === model.dockerName));
  const localImage = (exact ?? group[0])?.image;
  const isOutOfDate =
    stored !== undefined && installed && !group.some((g) => g.tags.some((t) => t.name === name && t.tag === tag));
  const isDownloading = installed && !isOutOfDate ? false : (stored?.isDownloading ?? false);
  // Object.assign rather than a spread: several times faster on long lists.
  const record: ModelRecord = Object.assign({}, model, {
    prevDockerName: stored && installed ? stored.dockerName : null,
    isDownloading,
    downloadInfo: isDownloading ? (stored?.downloadInfo ?? []) : [],
    isEnabled: stored?.isEnabled !== false,
    isOutOfDate,
    isDiscontinued: false,
  });
  if (localImage) record.localImage = localImage;
  if (stored?.downloadError !== undefined && !(installed && !isOutOfDate)) record.downloadError = stored.downloadError;
  return record;
}

// A model the network no longer lists stays while an image of its
// repository (the name part of its stored reference) is on the disk.
function keepWithdrawn(model: ModelRecord, byName: ReturnType<typeof imagesByName>): ModelRecord | null {
  const image = byName.get(splitReference(model.dockerName).name)?.[0]?.image;
  if (!image) return null;
  const kept: ModelRecord = Object.assign({}, model, {
    localImage: image,
    isDiscontinued: true,
    isDownloading: false,
    downloadInfo: [],
  });
  delete kept.downloadError;
  return kept;
}

export function mergeCatalogue(network: NetworkModel[], images: ImageSummary[], current: ModelRecord[]): ModelRecord[] {
  const byName = imagesByName(images);
  const currentById = new Map(current.map((m) => [m.id, m]));
  const listedIds = new Set(network.map((m) => m.id));
  const listed = network.map((model) =>
    mergeListed(model, byName.get(splitReference(model.dockerName).name) ?? [], currentById.get(model.id)),
  );
  const withdrawn = current
    .filter((m) => !listedIds.has(m.id))
    .map((m) => keepWithdrawn(m, byName))
    .filter((m): m is ModelRecord => m !== null);
  return [...withdrawn, ...listed];
}
