# make deps - install the missing Debian packages of scripts/packages.txt (uses sudo apt-get)
# make build - build (Release); installs nothing
# make run  - install missing packages, build and start the program (options in ARGS="--seed 7")
# make test - install missing packages, build and run every test
# make package - build the Debian package (build/swarmsim_VERSION_ARCH.deb) with CPack
# make sanitize    - build everything below app/ and the tests with ASan and UBSan (build-asan) and run every test
# make window-test - start the built program under Xvfb, run, stop and close it from its own buttons
# make check-fast-path - the fast neighbour scans and drawing against the reference ones, every rule and space
# make check-fast-path-large - the same at 5,000 and 20,000 agents, a few steps
# make math-soak N=10000000 - the trigonometry against 113-bit references on N arguments per function
# make real-soak N=100000000 - the software Real against the x87 hardware, N random pairs per operation
# make soft-real-check - swarm-batch on the software Real (build-soft): the pinned runs and every rule in every space equal the hardware's
# make cross-test  - the core cross-built for aarch64 (under qemu) and WebAssembly (under node): dumps equal x86-64's
# make model-doc - write docs/model.md from docs/model.md.in, the parameter listing, the rule help and the measures
# make readme-parameters - write the README's tables of controls and settings from swarm-batch's listing
# make web        - the web edition into build-web/: the core in WebAssembly, its worker and the page
# make web-serve  - serve build-web/ on 127.0.0.1 (PORT=8765) with the headers WebAssembly needs
# make web-test   - the page in headless chromium: panel, commands, sessions, links, screenshots
# make cluster-test - a sweep on a private single-node Slurm started for the test (as root), against a local sweep
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
ASAN_DIR ?= build-asan
# A sanitizer report ends the run with the stack that led to it (options from the environment win).
SANITIZER_ENV = ASAN_OPTIONS="$${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1}" \
  UBSAN_OPTIONS="$${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}" \
  LSAN_OPTIONS="$${LSAN_OPTIONS:-suppressions=$(CURDIR)/tests/robustness/lsan.supp:print_suppressions=0}"

.PHONY: all deps build run test package bench fuzz clean sanitize window-test monkey-soak check-fast-path check-fast-path-large cluster-test \
  real-soak cross-test soft-real-check math-soak regen-real-math readme-parameters model-doc web web-serve web-test

all: build

deps:
	@bash scripts/install-deps.sh
	@bash scripts/install-deps.sh scripts/web-packages.txt
	@# The page's npm packages, from its lock file: the only download of the web edition.
	@if [ -f web/package-lock.json ]; then \
	  bash scripts/install-deps.sh scripts/npm-packages.txt; \
	  cd web && npm ci --no-audit --no-fund; \
	fi

build:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: deps build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "swarmsim needs a graphical display and none was found (DISPLAY is not set): run 'make run' in a desktop session, or under a virtual one with: xvfb-run -s '-screen 0 1920x1080x24' make run"; \
	  exit 1; \
	fi
	@$(BUILD_DIR)/swarmsim $(ARGS)

test: deps build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

model-doc: build
	@QT_QPA_PLATFORM=offscreen python3 scripts/model-doc.py $(BUILD_DIR)/swarm-batch $(BUILD_DIR)/swarm-help-json . --write

readme-parameters: build
	@bash scripts/readme-parameters.sh $(BUILD_DIR)/swarm-batch README.md --write

package: build
	@cd $(BUILD_DIR) && cpack -G DEB

sanitize: deps
	@cmake -S . -B $(ASAN_DIR) -DSWARM_SANITIZE=ON -DSWARM_BUILD_APP=OFF -DSWARM_BUILD_BENCH=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(ASAN_DIR) -j$(JOBS)
	@cd $(ASAN_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# A longer monkey run than CI's, on the sanitizer build: SEEDS seeds of EVENTS events each.
monkey-soak: sanitize
	@cd $(ASAN_DIR)/tests && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen SWARM_MONKEY_SEEDS=$(or $(SEEDS),40) \
	  SWARM_MONKEY_EVENTS=$(or $(EVENTS),3000) ./robustness_tests --gtest_filter='*Monkey*'

window-test: deps build
	@bash tests/window_test.sh $(BUILD_DIR)/swarmsim

cluster-test: build
	@bash tests/cluster/slurm_test.sh $(BUILD_DIR)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do $$b; done

# The fast paths against the reference paths: every rule and space, 2000 steps at 700 agents.
check-fast-path: build
	@bash scripts/check-fast-path.sh $(BUILD_DIR)/swarm-batch 2000 700 $(JOBS)

# The same at 5,000 and 20,000 agents, a few steps each (the reference scans every pair).
check-fast-path-large: build
	@bash scripts/check-fast-path.sh $(BUILD_DIR)/swarm-batch $(or $(STEPS),4) 5000 $(JOBS)
	@bash scripts/check-fast-path.sh $(BUILD_DIR)/swarm-batch $(or $(STEPS),2) 20000 $(JOBS)

# The long accuracy sweep of the trigonometry (make test runs 100,000 arguments per function).
math-soak: build
	@cd $(BUILD_DIR)/tests && SWARM_MATH_ARGS=$(or $(N),10000000) ./num_tests --gtest_filter='RealMath.*'

# Writes the trigonometry's constants and polynomials again (needs python3-mpmath).
regen-real-math:
	@dpkg -s python3-mpmath >/dev/null 2>&1 || apt-get install -y python3-mpmath
	@python3 scripts/gen-real-math.py src/num/real_math_tables.h
real-soak: build
	@$(BUILD_DIR)/tests/real_soak $(or $(N),100000000) 1 $(JOBS)

soft-real-check: build
	@cmake -S . -B build-soft -DCMAKE_BUILD_TYPE=Release -DSWARM_CORE_ONLY=ON -DSWARM_SOFT_REAL=ON >/dev/null
	@cmake --build build-soft -j$(JOBS) --target swarm-batch
	@bash scripts/soft-real-check.sh $(BUILD_DIR)/swarm-batch build-soft/swarm-batch $(or $(STEPS),150) $(JOBS)

# Its packages are its own, not make test's: scripts/cross-packages.txt.
cross-test: build
	@bash scripts/install-deps.sh scripts/cross-packages.txt
	@JOBS=$(JOBS) bash scripts/cross-test.sh $(BUILD_DIR) $(or $(STEPS),40)

# The help pages come from the desktop's texts, through build/swarm-help-json.
web:
	@bash scripts/install-deps.sh scripts/web-packages.txt
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target swarm-help-json
	@JOBS=$(JOBS) HELP_JSON=$(BUILD_DIR)/swarm-help-json bash scripts/web-build.sh build-web

web-serve:
	@/usr/bin/python3 scripts/web-serve.py --dir build-web --port $(or $(PORT),8765)

# Its packages are its own (scripts/web-packages.txt); it compares the page with build/swarm-batch.
web-test: build web
	@bash scripts/install-deps.sh scripts/web-test-packages.txt
	@/usr/bin/python3 tests/web/web_test.py --site build-web --batch $(BUILD_DIR)/swarm-batch

fuzz: build
	@BUILD_DIR=$(BUILD_DIR) bash scripts/fuzz.sh $(or $(SECONDS),60)

clean:
	rm -rf $(BUILD_DIR)
