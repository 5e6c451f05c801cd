# Thin driver over the CMake presets. Every target first installs what it needs.
.PHONY: all setup native windows test test-native test-windows demo clean sanitize test-fuzz fuzz test-chromium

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
	@$(MAKE) --no-print-directory test-fuzz
	@$(MAKE) --no-print-directory test-chromium
	@$(MAKE) --no-print-directory test-signiert
	@$(MAKE) --no-print-directory test-reproduzierbar

.PHONY: test-signiert test-reproduzierbar

# A launcher signed by osslsigncode, stamped: the signature still verifies, and under Wine the
# copy opens its stamped address.
test-signiert: all
	tools/stamp/tests/signiert_test.sh

# Two clean builds of the committed tree give the same Quendrel.exe.
test-reproduzierbar: setup
	scripts/reproduzierbar.sh

# The stamped launcher against the host's real Chromium and a local HTTPS server, on Xvfb.
test-chromium: all
	tests/chromium/chromium_test.sh

# Clang with AddressSanitizer and UBSan: the native tests again, and the fuzz targets.
sanitize: setup
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)

# The native tests and every committed fuzz input under the sanitizers, then each fuzz target
# briefly from its committed seeds alone.
FUZZ_TEST_SEKUNDEN ?= 15
test-fuzz: sanitize
	ctest --preset sanitize
	tests/fuzz/laufen.sh build/sanitize $(FUZZ_TEST_SEKUNDEN) frisch

# Longer runs; the working corpus in build/sanitize/fuzz keeps growing from run to run.
FUZZ_SEKUNDEN ?= 60
fuzz: sanitize
	tests/fuzz/laufen.sh build/sanitize $(FUZZ_SEKUNDEN)

demo: all
	scripts/demo.sh

.PHONY: bench

# Size and start cost of the launcher under Wine, as a table. Not a test: a missed goal is
# reported, never failed.
bench: windows
	bench/bench.sh

clean:
	rm -rf build
