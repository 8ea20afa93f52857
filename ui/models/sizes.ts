// Requirement sizes as the model screens write them: MiB as GB.
import { roundFloat } from "../components/formatters";

const plain = (value: number) => String(Number(value));

// One decimal, no trailing zero: 8192 gives "8", 1536 gives "1.5"; 0 when
// absent.
export function gbOneDecimal(mib: number | undefined): string {
  if (typeof mib !== "number" || !Number.isFinite(mib)) return "0";
  return plain(roundFloat(mib / 1024, 1));
}

// Two decimals, no trailing zeros, for the requirements question.
export function gbTwoDecimals(mib: number | undefined): string {
  if (typeof mib !== "number" || !Number.isFinite(mib)) return "0";
  return plain(roundFloat(mib / 1024, 2));
}
