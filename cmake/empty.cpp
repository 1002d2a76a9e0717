// Stands in for a layer that has no code yet.
