#pragma once
// Set by main: the test process has a network namespace of its own.
extern bool inPrivateNetwork;
