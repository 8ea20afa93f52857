// The analytics events of the model manager.
import type { AnalyticsEvent } from "./analytics";

export function installModelEvent(modelName: string): AnalyticsEvent {
  return { category: "Model Manager", action: "Install Model", label: modelName, nonInteraction: true, transport: "xhr" };
}

export function uninstallModelEvent(modelName: string): AnalyticsEvent {
  return { category: "Model Manager", action: "Uninstall Model", label: modelName, nonInteraction: true, transport: "xhr" };
}
