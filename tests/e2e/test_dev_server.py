"""A developer build (CMake option ZEVA_DEV_SERVER) loads its page from the
development server with hot reload, its bridge answers that page, and a
job's result file reaches the network as the container wrote it. The server
is Vite on 127.0.0.1 at the port of ZEVA_DEV_SERVER_URL, as scripts/dev.sh
starts it; the job runs on the test engine."""

import os
import signal
import subprocess
import unittest
import urllib.error
import urllib.parse
import urllib.request

import train_session as ts
from harness import Client, docker, wait_for
from localnet import Localnet

UI = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ui")
ORIGIN = os.environ.get("ZEVA_DEV_SERVER_URL", "http://localhost:1420")
PORT = urllib.parse.urlsplit(ORIGIN).port or 80
ENGINE = {"DOCKER_HOST": os.environ.get("DOCKER_HOST", ""), "DOCKER_API_VERSION": "1.41"}


def serving():
    try:
        with urllib.request.urlopen(f"http://127.0.0.1:{PORT}/", timeout=2) as answer:
            return answer.status == 200
    except (OSError, urllib.error.URLError):
        return False


class DevServer(unittest.TestCase):
    def setUp(self):
        self.vite = subprocess.Popen(
            [os.path.join(UI, "node_modules", ".bin", "vite"), "--host", "127.0.0.1", "--port", str(PORT),
             "--strictPort", "--clearScreen", "false"],
            cwd=UI, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(self.stop_vite)
        wait_for(serving, 60, "the development server")
        self.net = Localnet(registry=True).start()
        self.addCleanup(self.net.stop)
        self.client = Client(env=ts.client_env(self.net, ENGINE))
        self.addCleanup(self.client.stop)
        self.client.start()

    def stop_vite(self):
        os.killpg(self.vite.pid, signal.SIGTERM)
        self.vite.wait(10)

    def test_the_page_comes_from_the_development_server_with_hot_reload(self):
        self.assertEqual(self.client.execute("return location.origin"), ORIGIN)
        self.assertTrue(self.client.execute("return !!document.querySelector('script[src=\"/@vite/client\"]')"))
        wait_for(lambda: self.client.execute("return location.pathname") == "/login/qr", 60, "the sign-in page")

    def test_the_bridge_answers_the_development_servers_page(self):
        self.assertEqual(self.client.invoke("plugin:app|version"), {"ok": "0.2.2"})

    def test_a_jobs_result_file_is_read_from_the_asset_origin(self):
        image = self.net.model(self.net.info["defaultModelId"])["dockerName"]
        docker("pull", image)
        ts.sign_in(self.client, self.net)
        wait_for(lambda: any(s["models"] is not None for s in self.net.sockets("job")), 90, "the job socket's register")
        sent = self.net.send_order(kind="file", model=self.net.info["defaultModelId"])
        self.assertTrue(sent["deliveredTo"], sent)
        job_id = sent["order"]["id"]
        wait_for(lambda: [c for c in self.net.completions() if c["jobId"] == job_id], 90, "the completion")
        [upload] = [u for u in self.net.uploads() if u["name"].endswith(f"-{job_id}-out.png")]
        written = subprocess.run(["docker", "run", "--rm", "--entrypoint", "cat", image, "/assets/result.png"],
                                 check=True, capture_output=True, timeout=60).stdout
        self.assertEqual(self.net.upload_bytes(upload["name"]), written)


if __name__ == "__main__":
    unittest.main()
