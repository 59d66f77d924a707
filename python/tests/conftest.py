"""What the tests of the module share: the renderer they are held against, and its runs."""

import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def renderer():
    """The axosurf-render of the same build (AXOSURF_RENDER), or the test is skipped."""
    path = os.environ.get("AXOSURF_RENDER")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("AXOSURF_RENDER names no renderer")
    return path


@pytest.fixture
def render(renderer, tmp_path):
    """Runs the renderer with the arguments in tmp_path; returns the completed process."""

    def run(*args):
        return subprocess.run([renderer, *args], cwd=tmp_path, capture_output=True, text=True, check=False)

    return run


@pytest.fixture(scope="session")
def examples():
    """The folder of example scenes."""
    path = os.environ.get("AXOSURF_EXAMPLES", os.path.join(os.path.dirname(__file__), "..", "..", "examples"))
    return os.path.abspath(path)
