import { isBeta } from "./loginRules";

// A sign-in card's title; outside production it says so.
export function CardTitle({ text }: { text: string }) {
  return (
    <h2 className="text-xl font-medium text-ink">
      {text}
      {isBeta(window.config?.ENV) ? " (Beta)" : ""}
    </h2>
  );
}
