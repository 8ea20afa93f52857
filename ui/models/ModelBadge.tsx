import { useTranslation } from "react-i18next";

import { badgeOf, type BadgeKind } from "./modelTabs";

const looks: Record<BadgeKind, { text: string; color: string; fill: string; tail: string }> = {
  new: { text: "model.label.new", color: "#002119", fill: "linear-gradient(90deg, #84fcdf, #04ad85)", tail: "#00674f" },
  trending: { text: "model.label.trending", color: "#591100", fill: "linear-gradient(90deg, #ffd7b0, #ff6c4a)", tail: "#892109" },
  popular: { text: "model.label.popular", color: "#002119", fill: "linear-gradient(90deg, #fff, #8e8e8e)", tail: "#545454" },
  comingsoon: {
    text: "model.label.coming_soon",
    color: "#FFFFFFE5",
    fill: "linear-gradient(90deg, #7e7e7e, #6c6c6c, #424242)",
    tail: "#343434",
  },
};

// At most one badge, chosen by the model's topics.
export function ModelBadge({ badge, hideTail = false }: { badge: string; hideTail?: boolean }) {
  const { t } = useTranslation();
  const kind = badgeOf(badge);
  if (!kind) return null;
  const look = looks[kind];
  return (
    <span className={`badge-${kind} relative inline-flex items-end opacity-90`}>
      <span
        className={`px-1.5 py-[1px] text-[10px] leading-[14px] font-medium whitespace-nowrap ${hideTail ? "rounded-[2px]" : "rounded-l-[3px] rounded-tr-[3px]"}`}
        style={{ color: look.color, background: look.fill }}
      >
        {kind === "trending" ? `🔥 ${t(look.text)}` : t(look.text)}
      </span>
      {!hideTail && (
        <span
          aria-hidden="true"
          className="absolute top-full right-0 h-0 w-0"
          style={{ borderTop: `4px solid ${look.tail}`, borderRight: "4px solid transparent" }}
        />
      )}
    </span>
  );
}
