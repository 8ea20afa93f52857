// Job orders for tests.
import type { JobOrder } from "../state/jobStore";

export function sampleJob(id: string, overrides: Partial<JobOrder> = {}): JobOrder {
  return {
    id,
    orderId: "0123456789abcdef01234567",
    reward: 1.5,
    dockerConfig: { image: "127.0.0.1:5000/jobs/echo:1" },
    payload: "{}",
    title: "Echo",
    icon: "https://example.invalid/icon.png",
    estimateTime: { from: 1, to: 3 },
    specs: { wifi: true, cpu: 1, gpu: 0, memory: 1, downloadSize: 1, chipManufacturer: "any" },
    ...overrides,
  };
}
