# make run  - install missing packages, build (Release) and start the program
# make test - install missing packages, build and run every test
MAKEFLAGS += --no-print-directory
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  echo "swarmsim needs a graphical display and none was found (DISPLAY is not set): run 'make run' in a desktop session, or under a virtual one with: xvfb-run -s '-screen 0 1920x1080x24' make run"; \
	  exit 1; \
	fi
	@$(BUILD_DIR)/swarmsim

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*; do $$b; done

fuzz:
	@bash scripts/fuzz.sh $(or $(SECONDS),60)

clean:
	rm -rf $(BUILD_DIR)
