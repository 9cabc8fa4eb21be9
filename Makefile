# The two set-up commands: `make run` builds and starts the game, `make test` runs every test.
BUILD ?= build
SAN_BUILD ?= build-san
JOBS ?= $(shell nproc)

.PHONY: run test build configure deps fuzz bench sanitize clean

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) -G Ninja; fi

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-game.sh $(BUILD)/bin/game

test: build
	@bash scripts/run-tests.sh $(BUILD)

fuzz: deps
	@bash scripts/run-fuzz.sh long

# AddressSanitizer + UndefinedBehaviorSanitizer build and tests in their own folder (not part of test).
sanitize: deps
	@JOBS=$(JOBS) bash scripts/run-sanitize.sh $(SAN_BUILD)

bench: build
	@bash scripts/with-display.sh bash -c 'for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] && "$$b"; done'

clean:
	@rm -rf $(BUILD)
