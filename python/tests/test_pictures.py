"""Pictures, samples, meshes and scene files of the module against the renderer's own bytes."""

import csv

import numpy as np
import pytest

import axosurf

TORUS = {"x": "cos(r)*(4+2*cos(s))", "y": "sin(r)*(4+2*cos(s))", "z": "2*sin(s)"}

# Each scene beside the renderer's arguments for the same picture.
PICTURES = [
    ("default", lambda: axosurf.Scene([axosurf.Surface()]), []),
    ("no-arguments", lambda: axosurf.Scene(), []),
    (
        "hidden-small",
        lambda: axosurf.Scene([axosurf.Surface(**TORUS, r=(0, 6.28), s=(0, 6.28), curves=20)], size=(100, 100),
                              fit=True, hidden=True),
        ["--x", TORUS["x"], "--y", TORUS["y"], "--z", TORUS["z"], "--s1", "0", "--curves", "20", "--size",
         "100x100", "--fit", "--hidden"],
    ),
    (
        "angles-colours-window",
        lambda: axosurf.Scene([axosurf.Surface(color=(0, 0, 255), both_ends=True, curves=(30, 12))], alfa=-45,
                              beta="60", background="ffffee", window=(-8, 8, -5), hidden=True,
                              hidden_color="dddddd"),
        ["--color", "0000ff", "--both-ends", "--curves", "30,12", "--alfa", "-45", "--beta", "60", "--background",
         "ffffee", "--x1", "-8", "--x2", "8", "--y1", "-5", "--hidden", "--hidden-color", "dddddd"],
    ),
    (
        "two-filled-surfaces",
        lambda: axosurf.Scene(
            [axosurf.Surface(fill="z", curves=16), axosurf.Surface(**TORUS, fill=(40, 120, 200), lines=False,
                                                                    curves=16)],
            light=(30, 20), shading="smooth", size="300x200", fit=True),
        ["--scene", "two.scene"],
    ),
    (
        "figure",
        lambda: axosurf.Scene([axosurf.Surface(fill="z", curves=16)], axes="box", title="Průběh žluté plochy",
                              zlabel="výška", colorbar=True, fit=True, size=(400, 300)),
        ["--fill", "z", "--curves", "16", "--axes", "box", "--title", "Průběh žluté plochy", "--zlabel", "výška",
         "--colorbar", "--fit", "--size", "400x300"],
    ),
]

TWO_SCENE = """fill = z
curves = 16
light = 30,20
shading = smooth
size = 300x200
fit = true
[surface]
x = {x}
y = {y}
z = {z}
curves = 16
fill = 2878c8
lines = false
""".format(**TORUS)


@pytest.mark.parametrize("ending", ["png", "svg"])
@pytest.mark.parametrize("scene, args", [pytest.param(make, args, id=name) for name, make, args in PICTURES])
def test_picture_is_the_renderers(scene, args, ending, render, tmp_path):
    (tmp_path / "two.scene").write_text(TWO_SCENE)
    done = render(*args, "-o", "a." + ending)
    assert done.returncode == 0, done.stderr
    expected = (tmp_path / ("a." + ending)).read_bytes()
    picture = scene()
    if ending == "png":
        assert picture.png() == expected
    else:
        assert picture.svg().encode() == expected
    # The file written by ending holds the same bytes.
    picture.save(str(tmp_path / ("b." + ending)))
    assert (tmp_path / ("b." + ending)).read_bytes() == expected


def test_notebook_shows_both_pictures_from_one_drawing():
    scene = axosurf.Scene(hidden=True, size=(200, 120))
    bundle = scene._repr_mimebundle_()
    assert bundle["image/png"] == scene.png() == scene._repr_png_()
    assert bundle["image/svg+xml"] == scene.svg() == scene._repr_svg_()


def first_sweep(points_file):
    """The rows of sweep 1 of a points file as arrays r, s, x, y, z."""
    with open(points_file, newline="") as f:
        rows = [row for row in csv.DictReader(f) if row["sweep"] == "1"]
    return {key: np.array([float(row[key]) for row in rows]) for key in "rsxyz"}, rows


@pytest.mark.parametrize(
    "surface, args",
    [
        pytest.param({}, [], id="default"),
        pytest.param({"curves": (7, 5), "both_ends": True, "x": "r*s/3", "r": (-1, "2.5")},
                     ["--curves", "7,5", "--both-ends", "--x", "r*s/3", "--r1", "-1", "--r2", "2.5"], id="counted"),
    ],
)
def test_grid_holds_the_samples_of_the_points_file(surface, args, render, tmp_path):
    done = render(*args, "--points", "p.csv")
    assert done.returncode == 0, done.stderr
    expected, rows = first_sweep(tmp_path / "p.csv")
    s = axosurf.Surface(**surface)
    x, y, z = s.grid()
    r_values, s_values = s.parameters()
    rows_count = int(rows[-1]["curve"]) + 1
    assert x.shape == (rows_count, len(rows) // rows_count)
    # Row by row, as the curves of constant r are listed: every double exactly.
    assert np.array_equal(x.ravel(), expected["x"])
    assert np.array_equal(y.ravel(), expected["y"])
    assert np.array_equal(z.ravel(), expected["z"])
    assert np.array_equal(np.repeat(r_values, x.shape[1]), expected["r"])
    assert np.array_equal(np.tile(s_values, x.shape[0]), expected["s"])


def test_mesh_is_the_renderers(render, tmp_path):
    done = render("--hidden", "--curves", "12", "--mesh", "a.stl")
    assert done.returncode == 0, done.stderr
    axosurf.Scene([axosurf.Surface(curves=12)], hidden=True).save_mesh(str(tmp_path / "b.stl"))
    assert (tmp_path / "b.stl").read_bytes() == (tmp_path / "a.stl").read_bytes()


def test_scene_file_round_trip_draws_as_the_renderer(examples, render, tmp_path):
    klein = f"{examples}/klein.scene"
    scene = axosurf.Scene.load(klein)
    scene.save_scene(str(tmp_path / "k.scene"))
    again = axosurf.Scene.load(str(tmp_path / "k.scene"))
    assert again.settings() == scene.settings()
    done = render("--scene", klein, "-o", "k.png")
    assert done.returncode == 0, done.stderr
    assert again.png() == (tmp_path / "k.png").read_bytes()


def test_pdf_and_raster_files_by_ending(tmp_path):
    scene = axosurf.Scene(size=(64, 48))
    for name, start in [("a.pdf", b"%PDF-1.4"), ("a.BMP", b"BM"), ("a.ppm", b"P6\n64 48\n")]:
        scene.save(str(tmp_path / name))
        assert (tmp_path / name).read_bytes().startswith(start)
    scene.save(str(tmp_path / "wide.pdf"), page_width=100)
    assert b"/MediaBox [0 0 283.4646" in (tmp_path / "wide.pdf").read_bytes()
