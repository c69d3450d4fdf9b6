# The data folder is a symbolic link to a link that leads back to it.
file(CREATE_LINK ${DATA_DIR} ${DATA_DIR}-back SYMBOLIC)
file(CREATE_LINK ${DATA_DIR}-back ${DATA_DIR} SYMBOLIC)
