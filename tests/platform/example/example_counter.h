// The example host object "example.counter": the template that new host objects copy.
#pragma once

/// Registers the class "example.counter" in the box namespace (once per process).
void example_counter_setup(void);
