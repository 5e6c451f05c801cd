# Thin driver over the CMake presets. Every target first installs what it needs.
.PHONY: all setup native windows linux sanitize test test-layers test-unit test-fuzz test-chromium \
        test-signed test-reproducible fuzz demo demo-linux bench clean

JOBS ?= $(shell nproc)

all: native windows linux

setup:
	@scripts/setup.sh

native: setup
	@cmake --preset native >/dev/null
	@cmake --build --preset native -j $(JOBS)

windows: setup
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# Clang with AddressSanitizer and UBSan: the native tests again, and the fuzz targets.
# The Linux launcher build/linux/quendrel, and its end-to-end tests.
linux: setup
	@cmake --preset linux >/dev/null
	@cmake --build --preset linux -j $(JOBS)

sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)

# Every layer: native, the Win32 layer and end-to-end under Wine, the sanitizers and fuzzers,
# the real Chromium, signed stamping, and the reproducible build; then nothing of theirs may be
# left in the real home or the temporary folder (scripts/spuren.sh).
test: all
	@scripts/spuren.sh $(MAKE) --no-print-directory test-layers

test-layers: all
	@$(MAKE) --no-print-directory test-unit
	@$(MAKE) --no-print-directory test-fuzz
	@$(MAKE) --no-print-directory test-chromium
	@$(MAKE) --no-print-directory test-signed
	@$(MAKE) --no-print-directory test-reproducible

# Native GoogleTest, the Linux launcher's end-to-end tests, then the Windows GoogleTest and the
# end-to-end tests under Wine.
test-unit: all
	ctest --preset native
	ctest --preset linux
	scripts/mit-wine.sh ctest --preset windows

# The native tests and every committed fuzz input under the sanitizers, then each fuzz target
# briefly from its committed seeds alone.
FUZZ_TEST_SECONDS ?= 15
test-fuzz: sanitize
	ctest --preset sanitize
	tests/fuzz/laufen.sh build/sanitize $(FUZZ_TEST_SECONDS) fresh

# The stamped launcher against the host's real Chromium and a local HTTPS server, on Xvfb, on a
# headless weston and under a headless GNOME Shell.
test-chromium: all
	tests/chromium/chromium_test.sh
	tests/chromium/linux_test.sh
	tests/chromium/wayland_test.sh
	tests/chromium/gnome_shell_test.sh

# A launcher signed by osslsigncode, stamped: the signature still verifies and the certificate
# table passes the strict check, and under Wine the copy opens its stamped address. Then keyed
# builds of both launchers (build/keyed-windows, build/keyed-linux), stamped by the service and
# re-stamped without its key, under Wine and natively.
test-signed: all
	tools/stamp/tests/signiert_test.sh
	tools/stamp/tests/geschluesselt_test.sh

# Two clean builds of the committed tree give the same Quendrel.exe.
test-reproducible: setup
	scripts/reproduzierbar.sh

# Longer runs; the working corpus in build/sanitize/fuzz keeps growing from run to run.
FUZZ_SECONDS ?= 60
fuzz: sanitize
	tests/fuzz/laufen.sh build/sanitize $(FUZZ_SECONDS)

demo: all
	scripts/demo.sh

# The same demo with the Linux launcher and the host's Chromium, natively.
demo-linux: linux native
	scripts/demo-linux.sh

# Size and start cost of the launcher under Wine, as a table. Not a test: a missed goal is
# reported, never failed.
bench: windows linux
	bench/bench.sh

clean:
	rm -rf build
