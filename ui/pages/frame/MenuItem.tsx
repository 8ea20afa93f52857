import type { MenuEntry } from "./menuEntries";

// One entry of the menu column.
export function MenuItem({
  item,
  isActive,
  showLabel = true,
  onSelect,
}: {
  item: MenuEntry;
  isActive: boolean;
  showLabel?: boolean;
  onSelect: (path: string) => void;
}) {
  const Icon = item.icon;
  return (
    <button
      type="button"
      id={item.id}
      aria-current={isActive ? "page" : undefined}
      onClick={() => onSelect(item.path)}
      className={`flex w-full flex-col items-center gap-1 border-l-4 pr-1 hover:bg-surface ${showLabel ? "py-2" : "py-3.5"} ${
        isActive ? "border-primary bg-surface text-primary" : "border-transparent text-ink-light"
      }`}
    >
      <Icon width={24} height={24} />
      {showLabel && (
        <span className={`w-full truncate text-center ${isActive ? "text-[11px] font-medium tracking-tight" : "text-[10px]"}`}>
          {item.label}
        </span>
      )}
    </button>
  );
}
