"""Errors as exceptions with the program's own texts, and the settings by their names."""

import pytest

import axosurf

SQRT_MESSAGE = "Záporný argument odmocniny"


def test_compile_message_names_the_formula():
    with pytest.raises(axosurf.FormulaError) as raised:
        axosurf.Scene([axosurf.Surface(y="sin(")]).png()
    error = raised.value
    assert isinstance(error, ValueError)
    assert str(error) == error.message == "Chybny vyraz"
    assert (error.name, error.formula, error.r, error.s, error.surface) == ("y", "sin(", None, None, 0)
    assert error.position is None


@pytest.mark.parametrize("call", [lambda s: axosurf.Scene([s]).png(), lambda s: s.grid()], ids=["png", "grid"])
def test_evaluation_message_names_formula_and_place(call):
    # Negative under the root from r = 2 on: the first sample of that row fails.
    surface = axosurf.Surface(z="sqrt(1.5-r)", r=(0, 3), curves=3)
    with pytest.raises(axosurf.FormulaError) as raised:
        call(surface)
    error = raised.value
    assert (str(error), error.name, error.formula) == (SQRT_MESSAGE, "z", "sqrt(1.5-r)")
    assert (error.r, error.s) == (2.0, 3.14)


@pytest.mark.parametrize(
    "scene, kind, builtin, text",
    [
        pytest.param(lambda: axosurf.Scene(window=(1, 1, 0)), axosurf.DivisionByZeroError, ZeroDivisionError,
                     "Floating point division by zero.", id="window"),
        pytest.param(lambda: axosurf.Scene([axosurf.Surface(x="10^400")]), axosurf.OverflowError, OverflowError,
                     "Floating point overflow.", id="overflow"),
    ],
)
def test_faults_are_arithmetic_errors(scene, kind, builtin, text):
    with pytest.raises(kind) as raised:
        scene().png()
    assert isinstance(raised.value, axosurf.ArithmeticError)
    assert isinstance(raised.value, builtin)
    assert str(raised.value) == text


def test_problem_of_a_further_surface_is_named():
    scene = axosurf.Scene([axosurf.Surface(), axosurf.Surface(x="exp(1000)", fill="z")])
    with pytest.raises(axosurf.OverflowError) as raised:
        scene.png()
    assert str(raised.value) == "surface 2: Floating point overflow."
    assert raised.value.surface == 1


def test_endless_drawing_says_where_it_stalls():
    with pytest.raises(axosurf.EndlessDrawingError) as raised:
        axosurf.Scene([axosurf.Surface(r=("1e16", "10000000000000002"))]).png()
    error = raised.value
    assert (error.parameter, error.value) == ("r", 1e16)
    assert str(error).startswith("The drawing would never end: adding the step leaves r at 10000000000000000")


@pytest.mark.parametrize(
    "make, text",
    [
        (lambda: axosurf.Surface(curves=0), "curves: invalid value '0' (N or N,M, each from 1 to 800)"),
        (lambda: axosurf.Scene(size=(8, 8)), "size: invalid value '8x8'"),
        (lambda: axosurf.Surface(fill="purple"), "fill: invalid value 'purple'"),
        (lambda: axosurf.Surface(color=(0, 0, 256)), "a colour's parts are whole numbers from 0 to 255"),
        (lambda: axosurf.Scene(surfaces=[]), "a scene needs at least one surface"),
        (lambda: axosurf.Scene().save("a.jpg"), 'cannot write picture file "a.jpg"'),
        (lambda: axosurf.Scene().save_mesh("a.png"), 'cannot write mesh file "a.png"'),
        (lambda: axosurf.Scene(ticks=0), "ticks: invalid value '0'"),
        (lambda: axosurf.Scene(axes="box", font="/nonexistent.ttf").png(), "/nonexistent.ttf: cannot read the font"),
    ],
)
def test_bad_values_are_value_errors_with_the_tables_text(make, text):
    with pytest.raises(ValueError) as raised:
        make()
    assert str(raised.value).startswith(text)


@pytest.mark.parametrize(
    "make",
    [
        lambda: axosurf.Surface(colour="ff0000"),  # no such setting
        lambda: axosurf.Surface(hidden=True),  # the whole picture's
        lambda: axosurf.Scene(curves=10),  # each surface's
        lambda: axosurf.Scene([axosurf.Scene()]),
        lambda: axosurf.Surface(r=5),
    ],
)
def test_misplaced_arguments_are_type_errors(make):
    with pytest.raises(TypeError):
        make()


def test_settings_by_their_scene_names():
    scene = axosurf.Scene([axosurf.Surface(both_ends=True), axosurf.Surface()], hidden_color=(204, 204, 204))
    assert scene["hidden-color"] == "cccccc"
    assert scene["both-ends"] == "true"
    assert scene.surfaces[1]["both-ends"] == "false"
    # A surface's setting set on the scene applies to every surface.
    scene["curves"] = (10, 20)
    assert [s["curves"] for s in scene.surfaces] == ["10,20", "10,20"]
    # None restores the default, which for an optional colour is unset.
    scene["hidden-color"] = None
    assert scene["hidden-color"] is None
    assert scene["y2"] is None
    scene["y2"] = 3
    assert scene["y2"] == "3"
    with pytest.raises(KeyError):
        scene["colour"]
    with pytest.raises(KeyError):
        axosurf.Surface()["alfa"] = 10
    assert list(scene.settings()) == axosurf.setting_names()


def test_a_file_that_cannot_be_read_or_written_is_an_os_error(tmp_path):
    with pytest.raises(OSError):
        axosurf.Scene.load(str(tmp_path / "missing.scene"))
    with pytest.raises(OSError):
        axosurf.Scene(size=(16, 16)).save(str(tmp_path / "no" / "such" / "a.png"))
    (tmp_path / "bad.scene").write_text("curves = 0\n")
    with pytest.raises(ValueError, match=r"bad.scene:1: "):
        axosurf.Scene.load(str(tmp_path / "bad.scene"))


def test_repr_makes_the_same_scene_again():
    scene = axosurf.Scene([axosurf.Surface(x="-r*cos(s)", both_ends=True), axosurf.Surface(fill="z")],
                          hidden_color="cccccc", window=(-1, 1, -2, 2))
    again = eval(repr(scene), {"axosurf": axosurf})
    assert again.settings() == scene.settings()
    assert [s.settings() for s in again.surfaces] == [s.settings() for s in scene.surfaces]
