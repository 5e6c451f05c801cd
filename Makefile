# Thin driver over the CMake presets. Every target first installs what it needs.
.PHONY: all setup native windows test test-native test-windows demo clean

JOBS ?= $(shell nproc)

all: native windows

setup:
	@scripts/setup.sh

native: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)

windows: setup
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

test: all
	ctest --preset native
	scripts/mit-wine.sh ctest --preset windows

demo: all
	scripts/demo.sh

clean:
	rm -rf build
