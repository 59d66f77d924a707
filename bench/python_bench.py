"""Speed of the Python module, run by hand from the repository:

    PYTHONPATH=build/python python3 bench/python_bench.py

- a whole process that imports axosurf and makes the first inline PNG of a 100 x 100 hidden-line
  torus (goal: under 0.3 s);
- the 200 x 200 shaded torus as PNG, beside the Python plotting library's plot_surface of the same
  samples when it is installed (goal: at most 0.05 of its time);
- slider redraws of a 600 x 600 hidden-line picture (goal: at least 20 a second).
Each figure is the median of several runs, all measured in this one run.
"""

import io
import os
import statistics
import subprocess
import sys
import time

import axosurf

TORUS = dict(x="cos(r)*(4+2*cos(s))", y="sin(r)*(4+2*cos(s))", z="2*sin(s)", r=(0, 6.2831853), s=(0, 6.2831853),
             both_ends=True)

FIRST_PICTURE = (
    "import axosurf\n"
    "axosurf.Scene([axosurf.Surface(x='cos(r)*(4+2*cos(s))', y='sin(r)*(4+2*cos(s))', z='2*sin(s)',"
    " r=(0, 6.2831853), s=(0, 6.2831853), both_ends=True, curves=100)], hidden=True, fit=True)._repr_png_()\n"
)


def median_seconds(work, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def first_picture_process():
    return median_seconds(lambda: subprocess.run([sys.executable, "-c", FIRST_PICTURE], check=True,
                                                 env=dict(os.environ)), 9)


def shaded_torus():
    scene = axosurf.Scene([axosurf.Surface(**TORUS, curves=200, fill="z")], fit=True)
    return median_seconds(scene.png, 9)


def plotting_library_torus():
    try:
        import matplotlib
    except ImportError:
        return None
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np

    x, y, z = axosurf.Surface(**TORUS, curves=200).grid()

    def draw():
        figure = plt.figure(figsize=(7.5, 4.5), dpi=100)
        axes = figure.add_subplot(projection="3d")
        axes.plot_surface(x, y, z, rstride=1, cstride=1, cmap="viridis")
        out = io.BytesIO()
        figure.savefig(out, format="png")
        plt.close(figure)

    return median_seconds(draw, 3)


def slider_redraws():
    scene = axosurf.Scene([axosurf.Surface()], hidden=True, fit=True, size=(600, 600))
    angles = range(5, 360, 10)  # off the right angles, where the projection is not defined

    def turn():
        for alfa in angles:
            scene["alfa"] = alfa
            scene.png()

    return len(angles) / median_seconds(turn, 3)


def main():
    process = first_picture_process()
    print(f"import + first PNG of a 100 x 100 hidden-line torus: {process:.3f} s whole process (goal < 0.3 s)")
    shaded = shaded_torus()
    print(f"200 x 200 shaded torus PNG: {shaded * 1000:.1f} ms")
    plotted = plotting_library_torus()
    if plotted is None:
        print("  the Python plotting library is not installed: no comparison")
    else:
        print(f"  plotting library's plot_surface PNG: {plotted:.2f} s; ratio {shaded / plotted:.4f} (goal <= 0.05)")
    print(f"slider redraws at 600 x 600, hidden lines: {slider_redraws():.1f} a second (goal >= 20)")


if __name__ == "__main__":
    main()
