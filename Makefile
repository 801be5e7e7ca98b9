# The front door: make test, make run, make dist, make screenshot, make bench, make fuzz.
SHELL := /bin/bash
.DEFAULT_GOAL := test
FUZZ_SECONDS ?= 180
MAKEFLAGS += --no-print-directory

.PHONY: setup native win32 test test-native test-win32 fuzz-build fuzz fuzz-smoke bench run dist screenshot \
	examples clean

setup:
	@scripts/setup

native: setup
	@scripts/build native

win32: setup
	@scripts/build win32

test-native: native
	ctest --preset native

test-win32: win32
	ctest --preset win32

# Both builds and all their tests, then a short fuzzing run; one line per tier
# and the verdict at the end.
test: setup
	@scripts/test

fuzz-build: setup
	@scripts/build fuzz

fuzz-smoke: fuzz-build
	scripts/fuzz build/fuzz 30

fuzz: fuzz-build
	scripts/fuzz build/fuzz $(FUZZ_SECONDS)

bench: setup win32
	@scripts/build bench
	scripts/bench; status=$$?; scripts/wine-clean build/win32 >/dev/null; exit $$status

# Only the program, quietly; the window needs an X display.
run: setup
	@scripts/run --check-display
	@scripts/build win32 qav2lnk
	@scripts/run build/win32

# The release: dist/qav2lnk-1.00.zip (the program and its Japanese readme).
dist: setup
	@scripts/build win32 qav2lnk_dist
	@mkdir -p dist
	@cp build/win32/dist/qav2lnk-*.zip dist/
	@echo "dist: wrote $$(ls dist/qav2lnk-*.zip)"

# The README's pictures, taken under Xvfb, and the output tree of a run.
screenshot: setup
	@scripts/build win32 qav2lnk
	@scripts/screenshot build/win32 docs

examples: native
	build/native/examples/make-example-list examples/qav.dat

# First the Wine servers of every prefix in the builds, a `make run` window's
# too, and their folders in the temporary folder, which lie outside build/.
clean:
	@status=0; for build in build/*/; do \
	  if [ -e "$$build/wineprefix" ] || [ -e "$$build/wine-slots" ]; then scripts/wine-clean --all "$$build" || status=1; fi; \
	done; rm -rf build dist; echo "clean: removed build/ and dist/"; exit $$status

# A list of 3,000 items for watching a long run: make examples-large, then
# make run and pick build/examples/qav-large.dat in the dialog.
.PHONY: examples-large
examples-large: native
	mkdir -p build/examples
	build/native/examples/make-example-list --items 3000 build/examples/qav-large.dat
	@echo "under Wine: Z:$$(pwd | tr / '\\')\\build\\examples\\qav-large.dat"
