import type { ComponentType, SVGProps } from "react";

import { ModelsIcon, TrainIcon } from "../../components/icons";

export interface MenuEntry {
  id: string;
  icon: ComponentType<SVGProps<SVGSVGElement>>;
  label: string;
  path: string;
}

export const upperMenu: MenuEntry[] = [
  { id: "tab-menu-train-ai", icon: TrainIcon, label: "Train AI", path: "/main/train-ai" },
  { id: "tab-menu-manage-models", icon: ModelsIcon, label: "Models", path: "/main/manage-models" },
];

export const lowerMenu: MenuEntry[] = [];
