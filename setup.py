"""Builds the extension module swarmsim with the project's own CMake build (only the core,
the picture canvas and the module: no window, tests or benchmarks) and installs it with its
type stubs. Used by pip install . ; see pyproject.toml."""
import os
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = os.path.join(os.path.abspath(self.build_temp), "cmake")
        os.makedirs(build, exist_ok=True)
        subprocess.check_call(["cmake", "-S", HERE, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                               "-DSWARM_BUILD_APP=OFF", "-DSWARM_BUILD_TESTS=OFF", "-DSWARM_BUILD_BENCH=OFF",
                               "-DPython_EXECUTABLE=" + sys.executable])
        subprocess.check_call(["cmake", "--build", build, "--target", "swarmsim_python",
                               "-j" + str(os.cpu_count() or 1)])
        built = [f for f in os.listdir(os.path.join(build, "python")) if f.startswith("swarmsim") and f.endswith(".so")]
        if len(built) != 1:
            raise RuntimeError("the CMake build made no single swarmsim module: %r" % built)
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(build, "python", built[0]), target)
        # The stubs beside the module, where editors and type checkers look for them.
        shutil.copyfile(os.path.join(HERE, "python", "swarmsim.pyi"), os.path.join(os.path.dirname(target), "swarmsim.pyi"))


# Its own build folder: build/ is the project's CMake build.
setup(ext_modules=[Extension("swarmsim", sources=[])], cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": "build-pip"}})
