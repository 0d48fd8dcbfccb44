# Type stubs of the extension module swarmsim, for editors and type checkers.
import os
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

import numpy as np
import numpy.typing as npt
import pandas

__version__: str
MEASURES: Tuple[str, ...]

Value = Union[int, float, str, bool]
PathLike = Union[str, "os.PathLike[str]"]

def controls() -> List[Dict[str, Any]]:
    """Every control World.control operates: name, kind, min/max or items, default, meaning."""

def settings() -> List[Dict[str, Any]]:
    """Every setting World.set takes: name, kind, min/max, default, meaning."""

def sweep(*plan: Union[str, int, float], results: str = ..., jobs: Optional[int] = ...,
          program: Optional[str] = ..., extra: Sequence[str] = ..., progress: bool = ...) -> pandas.DataFrame:
    """Run a sweep plan through swarm-sweep and return the merged table, its comments in attrs."""

def read_table(path: PathLike) -> pandas.DataFrame:
    """A CSV of swarm-batch --measure or swarm-sweep with its "# key: value" comments in attrs."""

def read_csv(path: PathLike) -> pandas.DataFrame:
    """A table of swarm-batch, swarm-sweep or write_csv; attrs hold its comment lines, every value a
    text, the column meanings under attrs["columns"]."""

def write_csv(frame: pandas.DataFrame, path: PathLike) -> None:
    """Write a table as swarm-batch does: attrs as "# key: value" lines, then the columns."""

class World:
    def __init__(self, seed: int, width: int = ..., height: int = ..., picture: bool = ...,
                 brute_force: bool = ...) -> None: ...
    def control(self, name: str, value: Optional[Value] = ...) -> None:
        """Operate a control by name (swarm-batch --control NAME[=VALUE])."""
    def set(self, name: str, value: Value) -> None:
        """Set a setting by name (swarm-batch --set NAME=VALUE)."""
    def step(self, n: int = ...) -> None:
        """Run n steps (swarm-batch --steps N)."""
    def agents(self, exact: bool = ...) -> Dict[str, npt.NDArray[Any]]:
        """The live agents as NumPy arrays: x, y, z, dx, dy, dz, colour, alive."""
    def measures(self) -> Dict[str, float]:
        """The measures of the flock now, and the agents counted."""
    def dump(self) -> str: ...
    def dump3d(self) -> str: ...
    def run(self, steps: int, every: int = ..., measures: Optional[Iterable[str]] = ...,
            group_distance: float = ...) -> pandas.DataFrame:
        """Run and measure: a row before the first step, then one every `every` steps; step, the
        measures, rule, space, population. attrs: what made it, the whole script as a command."""
    def load_population(self, path: PathLike) -> None: ...
    def save_population(self, path: PathLike) -> None: ...
    def save_session(self, path: PathLike) -> None: ...
    def load_session(self, path: PathLike) -> None: ...
    def picture(self) -> npt.NDArray[np.uint8]:
        """The display bitmap, height x width x 3 RGB."""
    @property
    def script(self) -> List[str]:
        """This world's script so far as the swarm-batch command that makes it again."""
    @property
    def step_count(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
