// Filled in as the run-time is written.
