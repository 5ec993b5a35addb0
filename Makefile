# Set-up, build, run, test and bench Norvale on Debian 12.
BUILD    ?= build
JOBS     ?= 2
PACKAGES := cmake g++ make qt6-base-dev xvfb xauth xdotool imagemagick fonts-liberation2 python3 python3-gi gir1.2-gtk-3.0
BENCH_PACKAGES := ripgrep grep bc
BENCH_SIZE_MB ?= 1024

.PHONY: all deps build run test bench clean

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
	$(call install_missing,$(PACKAGES))

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORVALE_WERROR=$(if $(CI),ON,OFF) >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) -- --no-print-directory

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$QT_QPA_PLATFORM" ]; then \
	  echo "Norvale needs a display: none is set here. Start it under a virtual one with: xvfb-run -a $(BUILD)/bin/norvale"; \
	  exit 1; \
	fi
	$(BUILD)/bin/norvale

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build
	$(call install_missing,$(BENCH_PACKAGES))
	bash bench/run_bench.sh $(BUILD) $(BENCH_SIZE_MB)

clean:
	rm -rf $(BUILD)
