"""Exact pictures of parametric surfaces x(r,s), y(r,s), z(r,s) in orthographic axonometry."""

import builtins
from typing import Any, Iterable, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt

# A field of the control panel: a formula or a number, as text or as a number.
_Field = Union[str, int, float]
# A colour: "RRGGBB" or (red, green, blue) from 0 to 255.
_Colour = Union[str, Tuple[int, int, int]]
_Value = Union[str, bool, int, float, Sequence[Union[str, int, float]], None]

class FormulaError(ValueError):
    """A message of the formula language, at compilation or evaluation."""

    message: str
    name: Optional[str]
    formula: Optional[str]
    position: Optional[int]
    r: Optional[float]
    s: Optional[float]
    surface: int

class ArithmeticError(builtins.ArithmeticError):
    """A floating-point fault of the drawing."""

    surface: int

class InvalidOperationError(ArithmeticError, FloatingPointError): ...
class DivisionByZeroError(ArithmeticError, ZeroDivisionError): ...
class OverflowError(ArithmeticError, builtins.OverflowError): ...

class EndlessDrawingError(RuntimeError):
    """Adding a step no longer moves a parameter: the drawing would never end."""

    parameter: str
    value: float
    surface: int

class Surface:
    """One surface: formulas of r and s, their limits, the number of curves and its look."""

    def __init__(
        self,
        x: Optional[str] = None,
        y: Optional[str] = None,
        z: Optional[str] = None,
        r: Optional[Tuple[_Field, _Field]] = None,
        s: Optional[Tuple[_Field, _Field]] = None,
        curves: Union[int, Tuple[int, int], str, None] = None,
        both_ends: Optional[bool] = None,
        color: Optional[_Colour] = None,
        fill: Optional[_Colour] = None,
        colormap: Optional[str] = None,
        back: Optional[_Colour] = None,
        lines: Optional[bool] = None,
        **settings: _Value,
    ) -> None: ...
    def grid(self) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float64]]:
        """The first sweep's samples (x, y, z), each of shape (rows of r, columns of s)."""
    def parameters(self) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
        """The values (r, s) of the grid's rows and columns."""
    def settings(self) -> dict[str, Optional[str]]:
        """Every setting of the surface by its scene-file name, as text."""
    def __getitem__(self, name: str) -> Optional[str]: ...
    def __setitem__(self, name: str, value: _Value) -> None: ...
    def __copy__(self) -> Surface: ...
    def __deepcopy__(self, memo: Any) -> Surface: ...

class Scene:
    """The picture of one or more surfaces."""

    def __init__(
        self,
        surfaces: Union[Surface, Iterable[Surface], None] = None,
        alfa: Optional[_Field] = None,
        beta: Optional[_Field] = None,
        size: Union[Tuple[int, int], str, None] = None,
        fit: Optional[bool] = None,
        hidden: Optional[bool] = None,
        hidden_color: Optional[_Colour] = None,
        background: Optional[_Colour] = None,
        light: Union[str, Tuple[float, float], None] = None,
        shading: Optional[str] = None,
        window: Union[Tuple[_Field, _Field, _Field], Tuple[_Field, _Field, _Field, _Field], None] = None,
        **settings: _Value,
    ) -> None: ...
    @staticmethod
    def load(path: str) -> Scene:
        """The scene of a scene file."""
    def save_scene(self, path: str) -> None:
        """Writes the scene file of every setting."""
    def png(self) -> bytes:
        """The picture as PNG bytes, byte for byte axosurf-render's."""
    def svg(self) -> str:
        """The picture as SVG text."""
    def save(self, path: str, page_width: Optional[float] = None) -> None:
        """Writes the picture by the name's ending: .png, .bmp, .ppm, .svg or .pdf."""
    def save_mesh(self, path: str) -> None:
        """Writes the surfaces' samples as a mesh: .obj, .stl or .ply."""
    def grid(
        self, surface: int = 0
    ) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64], npt.NDArray[np.float64]]:
        """The first sweep's samples (x, y, z) of a surface of the scene."""
    @property
    def surfaces(self) -> list[Surface]:
        """Copies of the scene's surfaces, in order."""
    def settings(self) -> dict[str, Optional[str]]:
        """Every setting by its scene-file name, as text."""
    def __getitem__(self, name: str) -> Optional[str]: ...
    def __setitem__(self, name: str, value: _Value) -> None: ...
    def __copy__(self) -> Scene: ...
    def __deepcopy__(self, memo: Any) -> Scene: ...
    def _repr_png_(self) -> bytes: ...
    def _repr_svg_(self) -> str: ...
    def _repr_mimebundle_(self, include: Any = None, exclude: Any = None) -> dict[str, Union[bytes, str]]: ...

def interact(scene: Scene, max_curves: int = 200) -> Any:
    """Sliders for alfa, beta and the number of curves (ipywidgets), redrawing as they move."""

def setting_names() -> list[str]:
    """The names of every setting, in the order of scene files."""
