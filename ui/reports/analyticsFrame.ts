// The entry of the analytics frame: the tag runs here, apart from the page.
import { listenToPage } from "./analyticsTag";

listenToPage(window);
