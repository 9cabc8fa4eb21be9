# The two set-up commands: `make run` builds and starts the game, `make test` runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build configure deps fuzz bench clean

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

bench: build
	@bash scripts/with-display.sh bash -c 'for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done'

clean:
	@rm -rf $(BUILD)
