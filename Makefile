# The front door: make test, make run, make bench, make fuzz.
SHELL := /bin/bash
.DEFAULT_GOAL := test
FUZZ_SECONDS ?= 180

.PHONY: setup native win32 test test-native test-win32 fuzz fuzz-smoke bench run screenshot examples clean

setup:
	@scripts/setup

native: setup
	cmake --preset native >/dev/null
	cmake --build --preset native

win32: setup
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

test-native: native
	ctest --preset native

test-win32: win32
	ctest --preset win32

# Both builds and all their tests, then a short fuzzing run of the list reader.
test: setup
	$(MAKE) --no-print-directory test-native
	$(MAKE) --no-print-directory test-win32
	$(MAKE) --no-print-directory fuzz-smoke

fuzz-build: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz

fuzz-smoke: fuzz-build
	scripts/fuzz build/fuzz 30

fuzz: fuzz-build
	scripts/fuzz build/fuzz $(FUZZ_SECONDS)

bench: setup win32
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	scripts/bench

run: win32
	scripts/run build/win32

screenshot: win32
	scripts/screenshot build/win32 docs/window.png

examples: native
	build/native/examples/make-example-list examples/qav.dat

clean:
	rm -rf build

# A list of 3,000 items for watching a long run: make examples-large, then
# make run and pick build/examples/qav-large.dat in the dialog.
.PHONY: examples-large
examples-large: native
	mkdir -p build/examples
	build/native/examples/make-example-list --items 3000 build/examples/qav-large.dat
	@echo "under Wine: Z:$$(pwd | tr / '\\')\\build\\examples\\qav-large.dat"
