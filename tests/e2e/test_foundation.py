import unittest

from harness import Client


class Foundation(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = Client().start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def test_env_config_keys_in_order(self):
        self.assertEqual(self.client.invoke("load_env_config"), {"ok": None})
        keys = self.client.execute("return Object.keys(window.config)")
        self.assertEqual(keys, ["APP_SOCKET_URL", "APP_SOCKET_USERNAME", "APP_SOCKET_PASSWORD",
                                "ACCOUNT_SERVICE_NAME", "ZEVA_AI_API_KEY", "ENV", "JOB_LOG_SOCKET_URL",
                                "JOB_LOG_SOCKET_USERNAME", "JOB_LOG_SOCKET_PASSWORD", "ZEVA_AI_BASE_URL",
                                "ACCOUNT_BASE_URL", "WEBSITE_BUY_NODE_URL", "ACCOUNT_LOGIN_BASE_URL"])
        self.assertEqual(self.client.execute("return window.config.ENV"), "PRODUCTION")

    def test_sync_command_answers_a_boolean(self):
        self.assertEqual(self.client.invoke("check_is_msix"), {"ok": False})


if __name__ == "__main__":
    unittest.main()
