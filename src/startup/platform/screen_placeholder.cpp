// Replaced by the presenter sources in the next commits.
