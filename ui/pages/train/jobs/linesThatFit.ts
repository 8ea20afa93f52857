// How many log lines fill a log column: every entry takes at least one
// 13 px line and 8 px of gap (JobLogs' leading and gap), so this many
// entries reach past the column's top whatever their length; one more covers
// the line cut by the top edge.
export const shortestEntryPx = 13 + 8;

export function linesThatFit(columnHeightPx: number): number {
  return Math.ceil(Math.max(0, columnHeightPx) / shortestEntryPx) + 1;
}
