// The protected record store of the page's two credentials. The records live
// in the desktop's credential store through the shell; they are never
// written to local storage.
import { invoke } from "../native/invoke";

export type SecureKey = "accessToken" | "device";

export class SecureStore {
  // False when the desktop has no credential store: the records then last
  // for this run only.
  persistent = true;

  async init(): Promise<void> {
    const answer = await invoke<{ persistent: boolean }>("plugin:secure-store|init");
    this.persistent = answer.persistent;
  }

  insertRecord(key: SecureKey, value: string): Promise<null> {
    return invoke<null>("plugin:secure-store|insert", { key, value });
  }

  getRecord(key: SecureKey): Promise<string | null> {
    return invoke<string | null>("plugin:secure-store|get", { key });
  }

  deleteRecord(key: SecureKey): Promise<null> {
    return invoke<null>("plugin:secure-store|delete", { key });
  }
}

export const secureStore = new SecureStore();
