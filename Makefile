# Set-up, build, run, test and bench Norvale on Debian 12.
BUILD    ?= build
JOBS     ?= 2
# What building and running need: the compiler and Qt, the decompression
# libraries of gzip, xz, zstd and bzip2, libarchive for archives, RE2 for
# regular expressions, pkg-config to find them, and a font of Arial's
# metrics for the window's captions.
BUILD_PACKAGES := cmake g++ make pkg-config qt6-base-dev zlib1g-dev liblzma-dev libzstd-dev libbz2-dev libre2-dev \
  libarchive-dev fonts-liberation2
# What the tests (and `make screenshots`) add: a virtual display, input and
# window tools, the accessibility bus with its Python bindings, a GTK drag
# source, the desktop files' validators, the packaging tools for the
# install and package tests, and the compressors that make the compressed
# sources of the reading tests (gzip is essential) and the archivers that
# make their archives.
TEST_PACKAGES := xvfb xauth xdotool imagemagick python3 python3-gi gir1.2-gtk-3.0 \
  openbox x11-utils dbus-daemon at-spi2-core gir1.2-atspi-2.0 \
  desktop-file-utils appstream dpkg-dev file xz-utils zstd bzip2 \
  zip libarchive-tools p7zip-full
# What `make package` adds: dpkg-buildflags and dpkg-shlibdeps, and `file`,
# with which CPack tells the programs among the packaged files.
PACKAGE_PACKAGES := dpkg-dev file
# The bench's peers, and the real tree it searches: the Linux kernel's
# sources of Debian's linux-source-6.1 (unpacked once into
# ~/.cache/norvale-bench; without it the bench makes a synthetic tree).
BENCH_PACKAGES := ripgrep grep bc findutils xz-utils linux-source-6.1 ugrep zip unzip
BENCH_SIZE_MB ?= 1024
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_engine fuzz_archive fuzz_pruning fuzz_saving
SANITIZE_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

.PHONY: all deps test-deps package-deps build run test test-sanitize test-threads fuzz bench bench-quick screenshots package clean

all: build

# Installs the Debian packages that are missing (as root), or names them (otherwise).
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing >/dev/null; \
	  else \
	    echo "Missing Debian packages:$$missing (run as root, or: sudo apt-get install$$missing)"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call install_missing,$(BUILD_PACKAGES))
# One check of both sets, so that a user without root is told all at once.
test-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(TEST_PACKAGES))
package-deps:
	$(call install_missing,$(BUILD_PACKAGES) $(PACKAGE_PACKAGES))

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_WERROR=$(if $(CI),ON,OFF) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Norvale needs a display: none is set here. Start it under a virtual one with: xvfb-run -a $(BUILD)/bin/norvale"; \
	  exit 1; \
	fi
	$(BUILD)/bin/norvale

test: test-deps build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	@cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)-sanitize -j$(JOBS) -- --no-print-directory
	cd $(BUILD)-sanitize && QT_QPA_PLATFORM=offscreen $(SANITIZE_ENV) ctest --output-on-failure -j$(JOBS)

# The hand-over, reading and engine tests, built with ThreadSanitizer.
THREAD_TESTS := tst_memoryguard tst_handover tst_sourcereader tst_filterengine tst_filesinflight tst_archivesources
empty :=
space := $(empty) $(empty)
test-threads: deps
	@cmake -S . -B $(BUILD)-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_TSAN=ON >/dev/null
	@cmake --build $(BUILD)-tsan -j$(JOBS) --target $(THREAD_TESTS) -- --no-print-directory
	cd $(BUILD)-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$(CURDIR)/tests/sanitize/tsan.supp \
	  ctest --output-on-failure -j$(JOBS) -R '^($(subst $(space),|,$(THREAD_TESTS)))$$'

# Each libFuzzer target for FUZZ_SECONDS, starting from the seeds in tests/fuzz/seeds.
fuzz: deps
	$(call install_missing,$(FUZZ_PACKAGES))
	@cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DNORVALE_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)-fuzz -j$(JOBS) -- --no-print-directory
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(BUILD)-fuzz/corpus/$$t; \
	  echo "== $$t for $(FUZZ_SECONDS) s"; \
	  $(SANITIZE_ENV) $(BUILD)-fuzz/bin/$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(BUILD)-fuzz/ \
	    $(BUILD)-fuzz/corpus/$$t tests/fuzz/seeds/$$t || exit 1; \
	done

# The Debian package, built from scratch in its own build folder (prefix
# /usr, the program stripped): $(BUILD)-package/norvale_<version>_<arch>.deb.
# The program is built with Debian's hardening flags (fortified libc calls,
# read-only relocations), as dpkg-buildflags gives them.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: package-deps
	@rm -rf -- $(BUILD)-package
	@cmake -S . -B $(BUILD)-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_WERROR=$(if $(CI),ON,OFF) \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" >/dev/null
	@cmake --build $(BUILD)-package -j$(JOBS) --target norvale norvale_docs -- --no-print-directory
	@cd $(BUILD)-package && cpack -G DEB
	@ls $(BUILD)-package/*.deb

bench: build
	$(call install_missing,$(BENCH_PACKAGES))
	bash bench/run_bench.sh $(BUILD) $(BENCH_SIZE_MB)

# A subset for day-to-day work: a 256 MiB web log and the real tree (or the
# synthetic one), three needles each, three runs per row; a few minutes.
bench-quick: build
	$(call install_missing,$(BENCH_PACKAGES))
	BENCH_PLAN=quick BENCH_LOGS=web BENCH_SECTIONS="logs tree" \
	  bash bench/run_bench.sh $(BUILD) 256

# The README's pictures, of the real window under a virtual display with openbox.
screenshots: test-deps build
	bash tools/screenshots.sh $(BUILD)/bin/norvale docs/screenshots

clean:
	rm -rf $(BUILD)
