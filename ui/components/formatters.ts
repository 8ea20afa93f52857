// Number formatters shared by the screens.

function isAbsent(value: number | null | undefined): value is null | undefined {
  return value === null || value === undefined || Number.isNaN(value);
}

// A balance in the en-US form with `digits` decimals; a bare "0" for zero or
// no value.
// Made once per number of digits: making a formatter costs far more than
// using it, and lists format many balances.
const balanceFormats = new Map<number, Intl.NumberFormat>();

export function formatBalance(value: number | null | undefined, digits = 2): string {
  if (isAbsent(value) || value === 0) return "0";
  let format = balanceFormats.get(digits);
  if (!format) {
    format = new Intl.NumberFormat("en-US", { minimumFractionDigits: digits, maximumFractionDigits: digits });
    balanceFormats.set(digits, format);
  }
  return format.format(value);
}

// Rounds to `digits` decimals, halves going up (toward positive infinity).
export function roundFloat(value: number, digits = 2): number {
  const power = 10 ** digits;
  return Math.round(value * power) / power;
}

// 12 gives 12.0, 1500 gives 1.5K; the unit is chosen before rounding.
export function formatNumberToShort(n: number): string {
  if (n < 1_000) return n.toFixed(1);
  if (n < 1_000_000) return `${(n / 1_000).toFixed(1)}K`;
  if (n < 1_000_000_000) return `${(n / 1_000_000).toFixed(1)}M`;
  return `${(n / 1_000_000_000).toFixed(1)}B`;
}

// 1536 gives 1.50KB.
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes.toFixed(2)}B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(2)}KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(2)}MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)}GB`;
}
