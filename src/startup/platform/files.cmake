# qm_dosfiles: DOS file, directory, search and drive services on host directories.
