"""The services of the job benchmarks: a private Docker engine and localnet
with its registry, the default model already on the engine."""

import contextlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from localnet import Localnet  # noqa: E402

FIXTURE = os.path.join(HERE, "..", "tests", "docker", "dockerd_fixture.sh")


@contextlib.contextmanager
def engine_and_localnet(prefix):
    """(the engine's DOCKER_HOST, the running Localnet); both stop at the end.
    The engine's folder is a new temporary one named with prefix."""
    engine_dir = tempfile.mkdtemp(prefix=prefix)
    subprocess.run(["sh", FIXTURE, "start", engine_dir], check=True)
    engine = f"unix://{engine_dir}/docker.sock"
    net = None
    try:
        net = Localnet(registry=True).start()
        subprocess.run(["docker", "pull", net.model(net.info["defaultModelId"])["dockerName"]],
                       check=True, capture_output=True, env={**os.environ, "DOCKER_HOST": engine})
        yield engine, net
    finally:
        if net:
            net.stop()
        subprocess.run(["sh", FIXTURE, "stop", engine_dir], check=False)
