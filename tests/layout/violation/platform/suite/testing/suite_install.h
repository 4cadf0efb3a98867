// Stands for a test helper of the suite stand-ins.
