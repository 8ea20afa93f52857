// The start watch's script, built on its own as a classic script that runs
// before the page's modules (vite.config.ts).
import { watchPageStart } from "./startWatch";

watchPageStart();
