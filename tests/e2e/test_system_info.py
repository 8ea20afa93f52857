import unittest

from harness import Client


class SystemInfo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.client = Client().start()

    @classmethod
    def tearDownClass(cls):
        cls.client.stop()

    def test_device_identity_is_the_machine_id(self):
        expected = None
        for path in ("/etc/machine-id", "/var/lib/dbus/machine-id"):
            try:
                with open(path) as f:
                    expected = f.read().strip()
                break
            except OSError:
                pass
        answer = self.client.invoke("get_device_uuid")
        if expected:
            self.assertEqual(answer, {"ok": expected})
        else:
            self.assertIn("err", answer)

    def test_gpu_facts_are_a_list_of_records(self):
        answer = self.client.invoke("get_all_gpu_info")
        self.assertIsInstance(answer["ok"], list)
        for gpu in answer["ok"]:
            self.assertEqual(list(gpu), ["name", "total_memory", "used_memory", "usage", "is_nvidia"])

    def test_overview_has_real_figures_in_key_order(self):
        overview = self.client.invoke("get_system_overview")["ok"]
        self.assertEqual(list(overview), ["total_ram", "used_ram", "os_name", "system_name", "cpu_info",
                                          "network_type", "free_disk_space"])
        with open("/proc/meminfo") as f:
            total_kib = int(f.readline().split()[1])
        self.assertAlmostEqual(overview["total_ram"], total_kib / 1024, delta=1)
        self.assertGreater(overview["used_ram"], 0)
        self.assertGreaterEqual(len(overview["cpu_info"]), 1)
        self.assertEqual(list(overview["cpu_info"][0]), ["name", "frequency", "usage"])
        self.assertGreater(overview["free_disk_space"], 0)


if __name__ == "__main__":
    unittest.main()
