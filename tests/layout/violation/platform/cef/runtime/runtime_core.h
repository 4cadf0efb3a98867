// Stands for the runtime.
