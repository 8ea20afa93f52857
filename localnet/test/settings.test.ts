import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { generatedSetting, loadSettings, parseEnvFile, type SettingName } from "../src/settings.ts";

test("generated settings have the forms of the real ones", () => {
  const forms: Array<[SettingName, RegExp]> = [
    ["SIGNING_KEY_ZEVA_AI_PRODUCTION", /^[A-Za-z0-9]{50}$/],
    ["SIGNING_KEY_ZEVA_AI_DEVELOPMENT", /^[A-Za-z0-9]{40}$/],
    ["SIGNING_KEY_ACCOUNT_PRODUCTION", /^(?=.{53}$)[A-Z0-9]+(-[A-Z0-9]+){7}$/],
    ["SIGNING_KEY_ACCOUNT_DEVELOPMENT", /^(?=.{37}$)\d{10}@\d{10}@[A-Z]+@[A-Z]+@[A-Z]+$/],
    ["CLIENT_IDENTIFIER", /^[0-9a-f]{18}$/],
    ["ZEVA_AI_API_KEY", /^[0-9a-f]{32}$/],
  ];
  for (const [name, form] of forms) {
    for (let i = 0; i < 20; i++) assert.match(generatedSetting(name), form, name);
  }
  assert.notEqual(generatedSetting("SIGNING_KEY_ZEVA_AI_PRODUCTION"), generatedSetting("SIGNING_KEY_ZEVA_AI_PRODUCTION"));
});

test("the file wins over the environment, and what neither gives is generated", () => {
  const dir = mkdtempSync(join(tmpdir(), "localnet-settings-"));
  const file = join(dir, "s.env");
  writeFileSync(file, '# test\nZEVA_AI_API_KEY="from-file"\n\nCLIENT_IDENTIFIER=\nnot a line\n');
  assert.deepEqual(parseEnvFile("A=1\n # c\nB = \"two words\"\nC='x'\n=bad\n"), { A: "1", B: "two words", C: "x" });
  const s = loadSettings(file, {
    ZEVA_AI_API_KEY: "from-env",
    APP_SOCKET_PASSWORD: "env-pass",
    CLIENT_IDENTIFIER: "abcdefabcdefabcdef",
  });
  assert.equal(s.ZEVA_AI_API_KEY, "from-file");
  assert.equal(s.APP_SOCKET_PASSWORD, "env-pass");
  assert.equal(s.CLIENT_IDENTIFIER, "abcdefabcdefabcdef", "an empty value in the file counts as not given");
  assert.match(s.SIGNING_KEY_ACCOUNT_PRODUCTION, /^[A-Z0-9-]{53}$/);
  rmSync(dir, { recursive: true, force: true });
});
