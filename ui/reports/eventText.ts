// How the texts of an analytics event are written.

const joiningWords = new Set([
  "a",
  "an",
  "and",
  "as",
  "at",
  "but",
  "by",
  "en",
  "for",
  "if",
  "in",
  "nor",
  "of",
  "on",
  "or",
  "per",
  "the",
  "to",
  "v",
  "v.",
  "vs",
  "vs.",
  "via",
]);

export const REDACTED_EMAIL = "REDACTED (Potential Email Address)";

// Every word with a capital first letter, except short joining words inside
// the text (kept lower case) and words that already hold a capital after
// their first letter (kept as they are).
export function titleCase(text: string): string {
  const parts = text.trim().split(/(\s+)/);
  const last = parts.length - 1;
  return parts
    .map((word, i) => {
      if (word === "" || /^\s+$/.test(word)) return word;
      if (i > 0 && i < last && joiningWords.has(word.toLowerCase())) return word.toLowerCase();
      if (/[A-Z]/.test(word.slice(1))) return word;
      return word.charAt(0).toUpperCase() + word.slice(1);
    })
    .join("");
}

// A text that may be an e-mail address is never sent.
export function redactEmail(text: string): string {
  return text.includes("@") ? REDACTED_EMAIL : text;
}

export function eventText(text: string): string {
  return redactEmail(titleCase(text));
}
